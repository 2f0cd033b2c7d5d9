// The layer (optional content) view of the engine's sessions. A document's layers and their
// default states are its own (see `document_layers.hpp`); what a session changes is its temporary
// view: which layers are shown apart from their defaults, under a view revision that moves with
// every change. A view change commits nothing, so the session's artifact revision never moves
// with it.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace wendle::standin {

// The one configuration the engine offers, the document's default one; applying it shows the
// layers' default states.
inline constexpr const char* kDefaultConfigId = "config-default";

struct LayerView {
  // "<session id>-view-N": N counts the session's views, from 1 for the one it opens with.
  std::string view_revision;
  std::string config_id = kDefaultConfigId;
  // The layers shown or hidden apart from their default states, by layer id.
  std::map<std::string, bool> shown;

  // The default view of the default configuration.
  void show_defaults();
};

class OptionalContentStore {
 public:
  // The session's current view; the default one until its first change.
  LayerView view(const std::string& session_id) const;

  // Applies `change` to the current view and moves it to the next view revision, when
  // `expected_view_revision` is the current one; else changes nothing and gives the current
  // view revision. Check and change are one step, so of two changes based on the same view only
  // the first is made.
  std::expected<LayerView, std::string> change_view(const std::string& session_id,
                                                    const std::string& expected_view_revision,
                                                    const std::function<void(LayerView&)>& change);

 private:
  struct SessionView {
    std::uint64_t number = 1;
    LayerView view;
  };

  mutable std::mutex mutex_;
  // Only sessions whose view has changed; the others have their opening view.
  std::map<std::string, SessionView> views_;
};

}  // namespace wendle::standin
