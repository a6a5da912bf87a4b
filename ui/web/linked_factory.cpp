// Compiled into every program that links the modules' pieces in: their views come from here,
// not from modules loaded beside the program.
#include "ui/web/web_module.h"

namespace {
const bool installed = [] {
    web::installFactories(pondmere_web_factory(web::kFactoryVersion), pondmere_chart_factory(web::kFactoryVersion));
    return true;
}();
}  // namespace
