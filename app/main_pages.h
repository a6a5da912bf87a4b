#pragma once
// The three pages of the main window, as the application wires them up.
#include "ui/main/main_page.h"

MainPageFactories makeMainPages();
