/*
 * Turns the page's dialog calls into a DialogSpec and the dialog's result back into a command
 * answer. facility_permission names the permission a call needs, dialog_spec_of_call decodes its
 * options, and dialog_call_answer uses the same spec afterwards to choose the shape of the JSON.
 */
#include "ui/dialog_calls.hpp"

#include <vector>

#include "base/json_record.hpp"
#include "base/json_writer.hpp"
#include "base/utf8.hpp"
#include "ui/app_context.hpp"
#include "ui/ui_errors.hpp"

namespace wendle::ui {
namespace {

// Every option may be left out; dialog_spec_of_call supplies the defaults, while an unknown key is
// refused by the record below.
struct DialogOptions {
  std::optional<bool> multiple;
  std::optional<bool> directory;
  std::optional<std::vector<DialogFilter>> filters;
  std::optional<std::string> default_path;
  std::optional<std::string> title;
};

}  // namespace
}  // namespace wendle::ui

template <>
struct wendle::base::JsonRecord<wendle::ui::DialogFilter> {
  using R = wendle::ui::DialogFilter;
  static constexpr auto spec =
      record<R>("DialogFilter", UnknownKeys::reject, required("name", &R::name),
                required("extensions", &R::extensions));
};

template <>
struct wendle::base::JsonRecord<wendle::ui::DialogOptions> {
  using R = wendle::ui::DialogOptions;
  static constexpr auto spec =
      record<R>("DialogOptions", UnknownKeys::reject, optional("multiple", &R::multiple),
                optional("directory", &R::directory), optional("filters", &R::filters),
                optional("defaultPath", &R::default_path), optional("title", &R::title));
};

namespace wendle::ui {

// An exact match on the call's name; nullopt tells the caller that the name is neither of the
// dialog calls.
std::optional<std::string_view> facility_permission(std::string_view call) {
  if (call == kDialogOpenCall) return kDialogOpenPermission;
  if (call == kDialogSaveCall) return kDialogSavePermission;
  return std::nullopt;
}

base::Result<DialogSpec> dialog_spec_of_call(std::string_view call,
                                             const base::InvokePayload& payload) {
  const auto* value = std::get_if<base::JsonValue>(&payload.body);
  if (!value) return base::fail(std::string(call) + " expects options, not bytes");
  auto options = base::decode_from_value<DialogOptions>(*value);
  if (!options)
    return base::fail("invalid options for " + std::string(call) + ": " + options.error().message);

  DialogSpec spec;
  // Any name other than the save call is read as an open. A save ignores "multiple" and
  // "directory", and an open without "multiple" picks one item.
  const bool save = call == kDialogSaveCall;
  spec.mode = save ? app::FileDialogRequest::Mode::save
                   : (options->multiple.value_or(false) ? app::FileDialogRequest::Mode::open_many
                                                        : app::FileDialogRequest::Mode::open_one);
  spec.folder = !save && options->directory.value_or(false);
  spec.title = options->title.value_or("");
  spec.filters = options->filters.value_or(std::vector<DialogFilter>{});
  if (options->default_path) {
    const std::filesystem::path path(*options->default_path);
    // For a save the last component is the proposed name; an open starts in the folder named.
    if (save) {
      // "/home/u/a.pdf" proposes "a.pdf" and starts in "/home/u"; a relative "docs/a.pdf" proposes
      // the name alone and sets no folder, and so does a bare "a.pdf".
      spec.preset_file_name = path.filename().string();
      if (path.has_parent_path() && path.is_absolute()) spec.start_folder = path.parent_path();
    } else if (path.is_absolute()) {
      spec.start_folder = path;
    }
  }
  return spec;
}

app::CommandAnswer dialog_call_answer(const DialogSpec& spec, const app::FileDialogResult& result) {
  using Status = app::FileDialogResult::Status;
  if (result.status == Status::failed) return base::fail(kDialogFailed);
  std::vector<std::string> paths;
  if (result.status == Status::chosen) {
    for (const auto& path : result.paths) {
      // A path that is not valid UTF-8 cannot be written as a JSON string, so it is left out:
      // three chosen paths with one such among them give an array of two.
      if (base::is_valid_utf8(path.native())) paths.push_back(path.native());
    }
  }
  base::JsonWriter writer;
  // Tested first because front() below needs an element. A status other than failed or chosen ends
  // here, and open_many without a usable path answers null, not an empty array.
  if (paths.empty()) {
    writer.null_value();
  } else if (spec.mode == app::FileDialogRequest::Mode::open_many) {
    writer.begin_array();
    for (const auto& path : paths) writer.string_value(path);
    writer.end_array();
  } else {
    // For open_one and save the answer is a bare string, not an array of one.
    writer.string_value(paths.front());
  }
  return app::CommandSuccess(app::JsonText{std::move(writer).take()});
}

}  // namespace wendle::ui
