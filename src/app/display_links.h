#pragma once
// Calls of the game object into the display surface class: the mode, the
// zoomed blit, the screenshot and the display object's end (which the
// presenter must hear of).
class CSurface;
namespace plat { class Window; }

// Display surface. Makes the display object when there is none, releases
// its surfaces, sets the mode (16 bits, with a back buffer), attaches the
// clipper, and blackens the screen and the back buffer. 0 when the mode
// cannot be set.
int DisplaySetMode(CSurface** surface, plat::Window* window, int width, int height);
// Gives the display back to the desktop.
void DisplayRestoreDesktop(CSurface* surface);
// The primary surface reports itself lost.
int DisplayIsPrimaryLost(CSurface* surface);
// Stretches the centre of the back buffer over all of it: the margins
// (width x zoom, height x zoom) are cut off each side.
void DisplayZoomBlit(CSurface* surface, float zoom);
// Deletes the display object and clears the pointer (and the presenter's
// copy of it, so no frame is presented from a deleted surface).
void DisplayDelete(CSurface** surface);
// Saves a screenshot: the back buffer scaled to width x height, or the
// primary as it is without a size.
void DisplayTakeScreenshot(CSurface* surface, int width, int height);
