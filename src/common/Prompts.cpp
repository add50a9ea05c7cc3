/*
 * Keeps the one installed Prompts; asking for it before one is installed ends the program through
 * qFatal.
 */
#include "common/Prompts.h"

#include <QtGlobal>

namespace {
Prompts* g_prompts = nullptr;
}

Prompts& Prompts::current() {
    if (!g_prompts)
        qFatal("No Prompts installed");
    return *g_prompts;
}

bool Prompts::installed() {
    return g_prompts != nullptr;
}

void Prompts::install(Prompts* prompts) {
    g_prompts = prompts;
}
