// AnnotationService: ListAnnotations reads a kept revision (the engine keeps no annotations, so
// the lists are empty); ManageStamps carries an OperationContext and runs on the changing-call
// wrapper over the engine's one stamp library, so a repeated request id never saves twice.
#pragma once

#include <memory>

#include "standin/engine/annotations/stamp_library.hpp"
#include "standin/engine/calls/changing_method.hpp"

namespace wendle::standin {

void add_annotation_methods(MethodTable& table, const ChangingStores& changing,
                            std::shared_ptr<StampLibrary> stamps);

}  // namespace wendle::standin
