#pragma once
// What a web view does when its page is lost: the engine's process for it
// ended, a load failed, or the network came back while an error page is
// shown. The rules decide; the backend carries out the step they give.
//
// A crashed engine process brings the page back by reloading it, once; a
// second crash within 30 s shows the crash error page instead, since a page
// that takes its process down as it loads would otherwise reload for ever.
// A load that fails for want of a network shows the offline error page at
// the failed address, and that address is loaded again when the network
// returns. A load whose connection could not be made secure shows the
// insecure-connection page instead, and is never tried again by itself: the
// network coming back changes nothing about a certificate. A load the engine
// cannot show at all (an address of a scheme it has no handler for) leaves
// the page where it was.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace husk {

enum class ErrorPage { None, Offline, Crashed, Insecure };

// Why a load failed, as far as the rules care.
enum class LoadFailure {
  ShellPolicy,    // the shell refused the response (see page_policy.hpp): the page stays
  NotTheNetwork,  // cancelled, replaced, or a download: the engine's default answer
  Cancelled,      // a load cancelled below the engine (a second click on a link whose
                  // connection was still being made): the page stays, as for the engine's
                  // own cancel, and not the engine's page that bare error text would be
  Network,        // no network, no route, no such host, a refused or broken connection, a timeout
  Insecure,       // a certificate the engine does not trust, or a TLS handshake that failed
  CannotShow,     // an address the engine cannot show (an unknown scheme, a refused port,
                  // FTP): the page stays
};

struct FaultStep {
  enum class Kind {
    KeepPage,       // do nothing more: the current page stays
    Reload,         // reload the page on screen
    ShowErrorPage,  // show `page` standing for `uri`
    Load,           // load `uri`
  };
  Kind kind = Kind::KeepPage;
  ErrorPage page = ErrorPage::None;
  std::string uri;

  bool operator==(const FaultStep&) const = default;
};

class PageFaults {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kCrashLoopWindow{30};

  // The engine's process for the page ended (or the network process every
  // page uses). `current_uri` is the engine's address for the page now.
  FaultStep after_engine_crash(std::string_view current_uri, Clock::time_point now);

  // A load of `uri` failed; nothing when the engine's own answer stands.
  std::optional<FaultStep> after_load_failure(LoadFailure failure, std::string_view uri);

  // The network monitor says the network is there again.
  FaultStep when_network_returns() const;

  // A document committed: an error page being loaded is now the one shown.
  void document_committed();

  ErrorPage shown() const { return shown_; }

 private:
  FaultStep show(ErrorPage page, std::string uri);

  ErrorPage shown_ = ErrorPage::None;    // the error page on screen, if any
  ErrorPage loading_ = ErrorPage::None;  // the error page being loaded, until it
                                         // commits or another load replaces it
  std::string failed_uri_;               // the address the error page stands for
  std::optional<Clock::time_point> last_crash_;
};

}  // namespace husk
