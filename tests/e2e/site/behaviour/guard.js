// With ?guard, the install guard is set before anything else runs, which
// keeps the page-integration script out of this document for good: the page
// meets only the shell's own scripts, as every document does in its first
// moments. (The first document of a run gets the script at its commit, so
// fixture pages are always reached by a navigation from the home page.)
if (new URLSearchParams(location.search).has("guard")) window.__husk_inited = true;
