#include "record/setup/scope_surface.h"

#include "record/row.h"

namespace quorl {
namespace {

Columns encodeScopeSurface(const ScopeSurface &link)
{
    return {{"scope_id", sqlUUID(link.scopeID)}, {"surface_id", sqlUUID(link.surfaceID)}};
}

ScopeSurface decodeScopeSurface(const Row &row)
{
    const QUuid scopeID = row.uuid("scope_id");
    const QUuid surfaceID = row.uuid("surface_id");
    return row.stamped(ScopeSurface(scopeID, surfaceID));
}

} // namespace

ScopeSurface::ScopeSurface(const QUuid &scopeID, const QUuid &surfaceID) : scopeID(scopeID), surfaceID(surfaceID) {}

const RecordSchema<ScopeSurface> ScopeSurface::schema{
    "scope_surfaces", encodeScopeSurface, decodeScopeSurface, acceptEveryRecord<ScopeSurface>};

} // namespace quorl
