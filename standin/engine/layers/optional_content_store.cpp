/*
 * Keeps the sessions' layer views in one map under one mutex. Reading never adds an entry: view()
 * builds the opening view on the spot, with the same revision text that change_view later starts
 * from, so a first change based on that answer matches.
 */
#include "standin/engine/layers/optional_content_store.hpp"

namespace wendle::standin {
namespace {

std::string view_revision(const std::string& session_id, std::uint64_t number) {
  return session_id + "-view-" + std::to_string(number);
}

// The view a session opens with: the default states, view revision 1.
LayerView opening_view(const std::string& session_id) {
  LayerView view;
  view.view_revision = view_revision(session_id, 1);
  view.show_defaults();
  return view;
}

}  // namespace

void LayerView::show_defaults() {
  config_id = kDefaultConfigId;
  shown.clear();
}

LayerView OptionalContentStore::view(const std::string& session_id) const {
  std::lock_guard lock(mutex_);
  auto found = views_.find(session_id);
  return found == views_.end() ? opening_view(session_id) : found->second.view;
}

std::expected<LayerView, std::string> OptionalContentStore::change_view(
    const std::string& session_id, const std::string& expected_view_revision,
    const std::function<void(LayerView&)>& change) {
  std::lock_guard lock(mutex_);
  SessionView& current =
      views_.try_emplace(session_id, SessionView{1, opening_view(session_id)}).first->second;
  if (current.view.view_revision != expected_view_revision) {
    return std::unexpected(current.view.view_revision);
  }
  // Runs with the mutex held, so the callback must not call back into this store.
  change(current.view);
  // Set after the callback, so whatever it wrote to the revision is replaced; number 1 becomes
  // "<session id>-view-2".
  current.view.view_revision = view_revision(session_id, ++current.number);
  return current.view;
}

}  // namespace wendle::standin
