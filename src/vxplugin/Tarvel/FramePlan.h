// What the intake decides for one accepted document, queued with its lines:
// the generation its frame is built in and the screen it is laid out for,
// both as that document set them. The flush thread sends each document by
// its own plan, whatever documents came after it.
#ifndef TARVEL_FRAME_PLAN_H
#define TARVEL_FRAME_PLAN_H

#include <vector>

#include "Tarvel/Generation.h"
#include "Tarvel/LedConfigDef.h"
#include "Tarvel/Layout.h"

struct FramePlan {
    const Generation* pGeneration = &kGenerationV5;
    Layout::ScreenSize stScreen = {0, 0};
};

// One entry of a device's display queue.
struct QueuedDocument {
    FramePlan plan;
    std::vector<CLineParam> lines;
};

#endif
