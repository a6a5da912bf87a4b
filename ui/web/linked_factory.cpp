// Compiled into every program that links the web pieces in: their views come from here, not
// from a module loaded beside the program.
#include "ui/web/web_module.h"

namespace {
const bool installed = [] {
    web::installFactory(pondmere_web_factory(web::kFactoryVersion));
    return true;
}();
}  // namespace
