#pragma once
// What happens to a layout after it is built: its token texts are
// translated, its image properties applied and its sizes scaled.
#include <QWidget>

namespace kx {

// Dynamic properties that keep the token behind a translated text.
inline constexpr const char *kTextTokenProperty = "kxTextToken";
inline constexpr const char *kTitleTokenProperty = "kxTitleToken";
inline constexpr const char *kWindowTitleTokenProperty = "kxWindowTitleToken";
// An edit's translated token text as last shown: retranslated only while
// the edit still shows it.
inline constexpr const char *kShownTextProperty = "kxShownText";

// Remembers every token text of the tree (widgets, combo items, menu
// actions) and shows its translation.
void TranslateTree(QWidget *root);
// Shows every remembered token again in the current language.
void RetranslateTree(QWidget *root);

// Applies the image properties (bkimage, normalimage, hotimage,
// pushedimage, selectedimage, disabledimage, foreimage).
void ApplyImages(QWidget *root);

// Scales geometry, size limits, fonts and layout spacing by `factor`.
void ScaleTree(QWidget *root, double factor);

// No button of a window is a default button: Enter goes to the focused
// control, never to a button elsewhere.
void DisableDefaultButtons(QWidget *root);

// DPI of the window the widget is in (96 unless the window set one).
int WindowDpi(const QWidget *w);
inline constexpr const char *kDpiProperty = "kxDpi";

} // namespace kx
