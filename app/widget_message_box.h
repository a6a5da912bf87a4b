#pragma once

// Routes platform::messageBox to real message boxes on the user-interface thread, unless the
// environment asks for the recording mode used by the end-to-end tests.
void installWidgetMessageBox();
