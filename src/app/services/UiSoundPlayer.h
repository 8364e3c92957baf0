// The sound output of the terminal: the prompt-sound settings (VxDataType::CVxTypeSound)
// play through the UI layer's player. Beep patterns run on a short-lived thread of their
// own so that the 0.8 s to 1.6 s of a pattern never holds up the GUI thread; wave files
// play asynchronously, a new one replacing the one still playing.
#pragma once

namespace AppShell {

// Installs the player for the process (idempotent); the settings' sounds are silent
// until then.
void InstallUiSoundPlayer();

}  // namespace AppShell
