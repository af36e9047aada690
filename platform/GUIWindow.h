#pragma once

#include "platform/I_GUIWindowImp.h"

// A window drawn through a platform implementation that it owns and
// deletes. Every drawing call forwards to the implementation; the event
// loop calls Update on an expose request and DispatchEvent for posted
// events, button events and quit requests.
class GUIWindow : public I_GUIGraphics {
public:
  // Takes ownership of `imp` and sets its `window` to this window.
  explicit GUIWindow(I_GUIWindowImp *imp);
  ~GUIWindow() override;

  void Clear(const RGBColor &color, bool overlay = false) override;
  void SetColor(const RGBColor &color) override;
  void ClearRect(const CellRect &rect) override;
  void DrawString(const char *text, const CellPoint &position, const TextStyle &style, bool overlay = false) override;
  void DrawChar(char c, const CellPoint &position, const TextStyle &style) override;
  CellRect GetRect() override;
  void Invalidate() override;
  void Lock() override;
  void Unlock() override;
  void Flush() override;

  // The event loop's expose request.
  virtual void Update() { OnUpdate(); }
  virtual void OnUpdate() = 0;
  virtual void ProcessEvent(const WindowEvent &event) = 0;
  // Entered from the event loop and from the key-repeat timer's thread.
  virtual void DispatchEvent(const WindowEvent &event) { ProcessEvent(event); }
  // A key pressed without a modifier, by its key name, before the keyboard
  // source sees it (event loop only): true when the window took it as
  // typed text, and then the key presses no mapped button.
  virtual bool ProcessKey(const char *keyName) {
    (void)keyName;
    return false;
  }
  virtual CellPoint GetAnchor() { return CellPoint(0, 0); }

  I_GUIWindowImp *GetImp() { return imp_; }

protected:
  I_GUIWindowImp *imp_;

private:
  GUIWindow(const GUIWindow &) = delete;
  GUIWindow &operator=(const GUIWindow &) = delete;
};
