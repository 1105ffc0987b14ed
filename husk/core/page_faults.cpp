#include "husk/core/page_faults.hpp"

namespace husk {

FaultStep PageFaults::show(ErrorPage page, std::string uri) {
  loading_ = page;
  failed_uri_ = uri;
  return {FaultStep::Kind::ShowErrorPage, page, std::move(uri)};
}

FaultStep PageFaults::after_engine_crash(std::string_view current_uri, Clock::time_point now) {
  const bool again_soon = last_crash_ && now - *last_crash_ < kCrashLoopWindow;
  last_crash_ = now;
  // An error page stands for the page it replaced: that is the one to bring back.
  std::string uri = shown_ != ErrorPage::None ? failed_uri_ : std::string(current_uri);
  if (again_soon) return show(ErrorPage::Crashed, std::move(uri));
  if (shown_ != ErrorPage::None) return show(shown_, std::move(uri));
  // The reload replaces an error page still loading: the next document to
  // commit is the page itself, not that error page.
  loading_ = ErrorPage::None;
  return {FaultStep::Kind::Reload, ErrorPage::None, {}};
}

std::optional<FaultStep> PageFaults::after_load_failure(LoadFailure failure, std::string_view uri) {
  // Whatever failed, an error page that was loading will not commit: it was
  // the load that failed, or another load replaced it. A network failure
  // or an insecure connection starts a new one below.
  loading_ = ErrorPage::None;
  switch (failure) {
    case LoadFailure::ShellPolicy:
    case LoadFailure::CannotShow:
    case LoadFailure::Cancelled:
      return FaultStep{};
    case LoadFailure::NotTheNetwork:
      return std::nullopt;
    case LoadFailure::Network:
      return show(ErrorPage::Offline, std::string(uri));
    case LoadFailure::Insecure:
      return show(ErrorPage::Insecure, std::string(uri));
  }
  return std::nullopt;
}

FaultStep PageFaults::when_network_returns() const {
  // Only the offline page waits for the network: under the others, the
  // network was never what failed.
  if (shown_ == ErrorPage::Offline && loading_ == ErrorPage::None)
    return {FaultStep::Kind::Load, ErrorPage::None, failed_uri_};
  return {};
}

void PageFaults::document_committed() {
  shown_ = loading_;
  loading_ = ErrorPage::None;
}

}  // namespace husk
