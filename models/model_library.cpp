// Model library: placeholder until the models land; no name is registered.
#include "models/model_library.h"

void buildAllModels(World&) {}
const Model* findModel(const World&, const char*) { return nullptr; }
