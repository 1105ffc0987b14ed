import os
import sys

# The build's settings (harness.CONFIG), the shell's texts and the package
# fixture are the end-to-end suite's modules; these tests start no display.
sys.path.insert(0, os.path.join(os.path.dirname(__file__), os.pardir, "e2e"))
from debian_package import package  # noqa: E402,F401 (a fixture: the unpacked package)
