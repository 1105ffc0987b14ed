#pragma once
// The words a user reads in the shell's own windows and pages: the camera
// and microphone prompt, the full-screen hint and the error pages. The program decides its
// product's words; the shell brings plain English ones of its own.
#include <initializer_list>
#include <string>
#include <string_view>

namespace husk {

struct ErrorPageTexts {
  std::string title;
  std::string message;  // "{host}" stands for the failed address's host
  std::string button;   // loads the failed page again
};

struct ShellTexts {
  ErrorPageTexts offline{"Cannot reach the server",
                         "Check the network connection. The page is tried again when it returns.",
                         "Try Again"};
  ErrorPageTexts crashed{"The page stopped unexpectedly",
                         "The page stopped several times in a short while and is no longer "
                         "reloaded by itself.",
                         "Reload"};
  ErrorPageTexts insecure{"The connection is not secure",
                          "The identity of \u201c{host}\u201d cannot be verified: the connection "
                          "to this site is not secure.",
                          "Try Again"};
  std::string prompt_title = "Permission Request";
  // "{site}" and "{device}" stand for the asking site and what it asks for.
  std::string prompt_question = "\u201c{site}\u201d wants to use your {device}.";
  std::string unnamed_site = "This page";  // a document without a host
  std::string camera = "camera";
  std::string microphone = "microphone";
  std::string camera_and_microphone = "camera and microphone";
  std::string allow = "Allow";
  std::string deny = "Deny";
  // Shown for a few seconds over a page that has taken the window to full
  // screen, which leaves the user no window controls to leave it by.
  std::string fullscreen_hint = "Press Esc to leave full screen";
};

// A mark in a text and what stands in its place.
struct Mark {
  std::string_view mark;
  std::string_view value;
};

// `text` with every mark replaced by its value, in one pass: a value is put
// in as it is, never read for marks itself.
std::string fill_marks(std::string_view text, std::initializer_list<Mark> marks);

// `question` with each "{site}" and "{device}" replaced (see fill_marks).
std::string fill_prompt_question(std::string_view question, std::string_view site,
                                 std::string_view device);

}  // namespace husk
