"""A private desktop for a program under test or under measure: a display
(Xvfb or a headless sway), a session bus, a HOME with its own XDG folders, a
loopback web server, and the reading of a program's processes. The
end-to-end tests and the benchmarks both run their programs in it."""
