import os
import sys

# The build's settings (harness.CONFIG), the shell's texts and the package
# fixture are the end-to-end suite's modules, which the private desktop
# (tests/desktop/) beside them serves; these tests start no display.
TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.path.join(TESTS, "e2e"), TESTS]
from debian_package import package  # noqa: E402,F401 (a fixture: the unpacked package)
