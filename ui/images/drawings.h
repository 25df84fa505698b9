#pragma once
// The program's own pictures: tab and button icons, row markers, the About
// picture and the window icon. Each function draws one picture at `size`
// pixels (tab and button icons are designed on a 32-unit grid and scale).

#include "ui/images/encode.h"

namespace images {

// Tab and button icons.
Pixels DrawTranslation(int size);
Pixels DrawLetter(int size);
Pixels DrawFunArt(int size);
Pixels DrawRobot(int size);
Pixels DrawBroadcast(int size);
Pixels DrawSpeech(int size);
Pixels DrawFilter(int size);
Pixels DrawSettings(int size);
Pixels DrawVoice(int size);
Pixels DrawRecord(int size);
Pixels DrawUpdate(int size);
Pixels DrawHome(int size);
Pixels DrawInfo(int size);
Pixels DrawExit(int size);

// The About dialog's picture.
Pixels DrawFish(int size);

// The window icon: a globe with a speech bubble.
Pixels DrawGlobe(int size);

// 13 x 9 row markers on the key colour (pure magenta), which the program
// turns transparent when it loads them.
inline constexpr std::uint32_t kMarkerKeyColour = 0xff00ff;
Pixels DrawArrowsMarker();
Pixels DrawIncomingMarker();
Pixels DrawOnMarker();
Pixels DrawOriginalMarker();

}  // namespace images
