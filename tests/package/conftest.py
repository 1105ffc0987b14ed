# The unpacked package, a fixture these tests share with the end-to-end
# suite's (tests/debian_package.py).
from debian_package import package  # noqa: F401
