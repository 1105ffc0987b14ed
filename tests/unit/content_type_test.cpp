// Content types of local-scheme answers: the HTML sniff, the SVG exception,
// other signatures, and the case-sensitive suffix table.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>

#include "husk/core/content_type.hpp"

namespace {

using husk::content_type_for;

const char* const kHtmlOpenings[] = {"<!DOCTYPE HTML",
                                     "<HTML",
                                     "<HEAD",
                                     "<SCRIPT",
                                     "<IFRAME",
                                     "<H1",
                                     "<DIV",
                                     "<FONT",
                                     "<TABLE",
                                     "<A",
                                     "<STYLE",
                                     "<TITLE",
                                     "<B",
                                     "<BODY",
                                     "<BR",
                                     "<P",
                                     "<!--"};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(ContentType, EveryHtmlOpeningInEitherCaseBeforeSpaceOrBracket) {
  // "notes.txt" would be "text/plain" by its suffix: only the sniff makes it HTML.
  for (const std::string opening : kHtmlOpenings) {
    for (const std::string& spelled : {opening, lower(opening)}) {
      for (const char* after : {">", " ", "> rest", " lang=x>"}) {
        const std::string bytes = spelled + after;
        EXPECT_EQ(content_type_for("notes.txt", bytes), "text/html") << bytes;
        EXPECT_EQ(content_type_for("notes.txt", " \t\r\n\x0C" + bytes), "text/html") << bytes;
      }
      // Another byte after the opening, or nothing at all, is no tag.
      for (const char* after : {"", "x", "\n", "/", "1"})
        EXPECT_EQ(content_type_for("notes.txt", spelled + after), "text/plain") << spelled + after;
    }
  }
}

TEST(ContentType, WhatTheSniffDoesNotTakeForHtml) {
  const std::pair<const char*, const char*> cases[] = {
      {"<H2>heading</H2>", "text/plain"},  // not an opening of the list
      {"<Html>", "text/html"},             // mixed case still counts
      {"x<p>", "text/plain"},              // markup must come first
      {"\x0B<p>", "text/plain"},           // vertical tab is not leading whitespace
      {"\xEF\xBB\xBF<p>x", "text/plain"},  // a byte-order mark sniffs as plain text
      {"", "text/plain"},
  };
  for (const auto& [bytes, type] : cases)
    EXPECT_EQ(content_type_for("a.txt", bytes), type) << bytes;
}

TEST(ContentType, SvgPathsAreNeverSniffed) {
  EXPECT_EQ(content_type_for("assets/husk.svg", "<!-- logo --><svg/>"), "image/svg+xml");
  EXPECT_EQ(content_type_for("x.svg", "<p>not really</p>"), "image/svg+xml");
  EXPECT_EQ(content_type_for("x.svg", "\x89PNG\r\n\x1A\n"), "image/svg+xml");
  // The exception is for the ".svg" suffix only, in that case.
  EXPECT_EQ(content_type_for("x.SVG", "<!-- logo --><svg/>"), "text/html");
  EXPECT_EQ(content_type_for("x.svgz", "<p>"), "text/html");
}

TEST(ContentType, SignaturesOtherThanPlainTextWin) {
  const std::pair<std::string, const char*> cases[] = {
      {"\x89PNG\r\n\x1A\n....", "image/png"},
      {"GIF89a....", "image/gif"},
      {"\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"%PDF-1.7", "application/pdf"},
      {"  <?xml version=\"1.0\"?>", "text/xml"},
      {std::string("\x00\x00\x01\x00", 4), "image/x-icon"},
  };
  for (const auto& [bytes, type] : cases)
    EXPECT_EQ(content_type_for("file.css", bytes), type) << bytes;
  // Plain text sniffed from a byte-order mark leaves the decision to the suffix.
  EXPECT_EQ(content_type_for("file.css",
                             "\xEF\xBB\xBF"
                             "body{}"),
            "text/css");
  EXPECT_EQ(content_type_for("file.js",
                             "\xFF\xFE"
                             "a"),
            "text/javascript");
}

TEST(ContentType, SuffixTableIsCaseSensitiveWithHtmlByDefault) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.css", "text/css"},
      {"a.less", "text/css"},
      {"a.sass", "text/css"},
      {"a.styl", "text/css"},
      {"a.csv", "text/csv"},
      {"a.html", "text/html"},
      {"favicon.ico", "image/vnd.microsoft.icon"},
      {"main.js", "text/javascript"},
      {"mod.mjs", "text/javascript"},
      {"data.json", "application/json"},
      {"data.jsonld", "application/ld+json"},
      {"clip.mp4", "video/mp4"},
      {"blob.bin", "application/octet-stream"},
      {"letter.rtf", "application/rtf"},
      {"pic.svg", "image/svg+xml"},
      {"notes.txt", "text/plain"},
      // The text after the last dot decides; nothing in the table: HTML.
      {"archive.tar.gz", "text/html"},
      {"min.js.map", "text/html"},
      {"v1.2/readme", "text/html"},
      {"main.JS", "text/html"},
      {"a.Css", "text/html"},
      {"js", "text/javascript"},  // no dot: the whole path is the suffix
      {"README", "text/html"},
      {"trailing.", "text/html"},
      {"", "text/html"},
  };
  for (const auto& [path, type] : cases)
    EXPECT_EQ(content_type_for(path, "plain words"), type) << path;
}

}  // namespace
