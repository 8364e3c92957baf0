// The caret of the field that has the keyboard rests (stays shown, stops blinking) once no
// key, click or wheel turn came for a while, as desktops do (GTK stops it after 10 s), and
// blinks again at the next one: a terminal left alone repaints nothing for its caret.
#pragma once

namespace Platform {

// Starts watching the input once the application exists, the rest after `milliseconds`
// without input; called again, the rest comes after the new time from now on.
void RestCaretWhenIdle(int milliseconds = 10000);

}  // namespace Platform
