"""The settings of the build under test, which the build writes to e2e.json
and ZELT_E2E_CONFIG names: the programs' paths, the fixture site's port,
the application id, the source and build folders, the GTK it was built with."""
import json
import os

with open(os.environ["ZELT_E2E_CONFIG"], encoding="utf-8") as f:
    CONFIG = json.load(f)
# The GTK the program is built with, as (major, minor): where releases differ.
GTK_VERSION = tuple(int(part) for part in CONFIG["gtk_version"].split(".")[:2])
