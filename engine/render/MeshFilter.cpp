/*
 * Registers the mesh pointer as a field under the name "mesh".
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/TypeBuilder.h"

namespace engine {

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) { t.Field("mesh", &MeshFilter::mesh); }

}  // namespace engine
