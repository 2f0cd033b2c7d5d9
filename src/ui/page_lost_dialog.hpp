// The message shown when the window's page cannot be brought back: its process ended again and
// again, so the window would stay empty. It tells the user, in the interface's language, that the
// interface stopped and that Wendle closes. Main thread.
#pragma once

#include <functional>

#include "ui/gobject_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace wendle::ui {

// The texts of the message, for tests that look for it.
inline constexpr const char* kPageLostTitle = "界面进程意外结束，无法恢复";
inline constexpr const char* kPageLostDetail =
    "Wendle 的界面在短时间内多次停止运行，已无法自动恢复，尚未保存的修改可能会丢失。"
    "Wendle 将关闭，请重新启动后继续工作。";
inline constexpr const char* kPageLostButton = "关闭 Wendle";

class PageLostDialog {
 public:
  using Closed = std::move_only_function<void()>;

  // Shows the message over `parent`, modal, without blocking the loop. `closed` runs once, when
  // the user dismisses it (its button, Escape or the window's close); it must not destroy this
  // object from inside the call (post that to the loop).
  PageLostDialog(GtkWindow* parent, Closed closed);
  // Takes a message still shown away, without running `closed`.
  ~PageLostDialog();
  PageLostDialog(const PageLostDialog&) = delete;
  PageLostDialog& operator=(const PageLostDialog&) = delete;

 private:
  GObjectPtr<GtkWidget> dialog_;
  SignalConnection response_;
  Closed closed_;
};

}  // namespace wendle::ui
