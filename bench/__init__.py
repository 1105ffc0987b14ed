"""The benchmarks and the soak (make bench, make soak), run from the top of
the tree as modules: `python3 -m bench.run --help`. Their programs run in the
tests' private desktop (tests/desktop/, imported as tests.desktop)."""
