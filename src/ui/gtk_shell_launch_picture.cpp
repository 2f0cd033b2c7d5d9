// The launch picture in GtkShell's window: shown over the view until the front end has drawn the
// page itself, the user acts, the layout differs from the one it assumed, or its time is up.
#include <gtk/gtk.h>
#include <malloc.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <optional>
#include <utility>
#include <variant>

#include "ui/first_page_place.hpp"
#include "ui/gtk_shell_impl.hpp"
#include "ui/guarded_callback.hpp"
#include "ui/window_fit.hpp"

namespace wendle::ui {
namespace {

// The page draws its first page well within this; one that has not by then has failed to, and
// what it shows instead must not stay hidden under the launch picture.
constexpr guint kLaunchPictureLimitMs = 10'000;

// The page view's top-left corner the page reports with kLaunchPictureLayoutCommand; none when
// the payload is not two finite numbers.
std::optional<std::pair<double, double>> reported_page_view(const base::InvokePayload& payload) {
  const auto* body = std::get_if<base::JsonValue>(&payload.body);
  if (!body || !body->is_object()) return std::nullopt;
  const auto number = [&](const char* name) -> std::optional<double> {
    const auto found = body->find(name);
    if (found == body->end() || !found->is_number()) return std::nullopt;
    const double value = found->get<double>();
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
  };
  const auto left = number("left");
  const auto top = number("top");
  if (!left || !top) return std::nullopt;
  return std::pair{*left, *top};
}

}  // namespace

// The launch picture goes as soon as the user acts on the window (a click, the wheel, a key) or
// the view changes size: what is under the pointer, or where the page lies, is then the front
// end's. The events themselves go on to the view.
void GtkShell::Impl::connect_launch_picture_signals() {
  auto on_input = +[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
    guarded("launch picture input", [&] { static_cast<Impl*>(self)->end_launch_picture(); });
    return FALSE;
  };
  auto on_allocate = +[](GtkWidget* widget, GdkRectangle* allocation, gpointer self) {
    guarded("view allocation", [&] {
      auto* impl = static_cast<Impl*>(self);
      impl->view_width = allocation->width;
      impl->view_height = allocation->height;
      impl->device_scale = gtk_widget_get_scale_factor(widget);
      const WindowSize size{allocation->width, allocation->height};
      if (impl->launch_picture && impl->launch_picture->placed_for() != size)
        impl->end_launch_picture();
    });
  };
  signals.emplace_back(view.get(), "button-press-event", G_CALLBACK(on_input), this);
  signals.emplace_back(view.get(), "scroll-event", G_CALLBACK(on_input), this);
  signals.emplace_back(window.get(), "key-press-event", G_CALLBACK(on_input), this);
  signals.emplace_back(view.get(), "size-allocate", G_CALLBACK(on_allocate), this);
}

std::optional<double> GtkShell::Impl::launch_picture_scale() const {
  if (!launch_picture_wanted) return std::nullopt;
  const auto css_per_point =
      first_page_scale(WindowSize{view_width, view_height}, kCommonPageWidthPoints);
  if (!css_per_point) return std::nullopt;
  return *css_per_point * device_scale;
}

void GtkShell::Impl::show_launch_picture(const app::LaunchPicture& picture) {
  if (!launch_picture_wanted || !window_alive || launch_picture) return;
  const WindowSize size{gtk_widget_get_allocated_width(GTK_WIDGET(view.get())),
                        gtk_widget_get_allocated_height(GTK_WIDGET(view.get()))};
  launch_picture = LaunchPictureView::show(overlay, picture.layers, picture.pixels_per_point, size,
                                           gtk_widget_get_scale_factor(GTK_WIDGET(view.get())));
  // A picture that does not fit the page's place is not shown later either.
  if (!launch_picture) {
    launch_picture_wanted = false;
    return;
  }
  if (!view_load_started) {
    GdkRGBA blank{};
    webkit_web_view_get_background_color(view.get(), &blank);
    launch_picture->stand_in_for_blank_view(GTK_WIDGET(view.get()), blank);
  }
  launch_picture_limit = g_timeout_add(
      kLaunchPictureLimitMs,
      +[](gpointer self) -> gboolean {
        auto* impl = static_cast<Impl*>(self);
        impl->launch_picture_limit = 0;
        guarded("launch picture limit", [&] { impl->end_launch_picture(); });
        return G_SOURCE_REMOVE;
      },
      this);
}

void GtkShell::Impl::end_launch_picture() {
  launch_picture_wanted = false;
  if (launch_picture_limit != 0) g_source_remove(std::exchange(launch_picture_limit, 0));
  if (!launch_picture) return;
  launch_picture.reset();
  // The picture's pixels and the copies its bytes went through on the way (megabytes, freed in
  // no order) are handed back to the system rather than kept in the heap for the program's life.
  ::malloc_trim(0);
}

void GtkShell::Impl::check_launch_picture_layout(const base::InvokePayload& payload) {
  // A box that cannot be read is no proof of the layout the picture assumed either.
  const auto seen = reported_page_view(payload);
  if (!seen ||
      !page_view_as_assumed(WindowSize{view_width, view_height}, seen->first, seen->second))
    end_launch_picture();
}

}  // namespace wendle::ui
