#include "record/store_record.h"

namespace quorl {
namespace {

// Nests, so a decoding inside another leaves the outer one marked.
thread_local int decodings = 0;

} // namespace

QUuid newRecordID()
{
    return decodings > 0 ? QUuid() : QUuid::createUuid();
}

RecordDecoding::RecordDecoding()
{
    ++decodings;
}

RecordDecoding::~RecordDecoding()
{
    --decodings;
}

} // namespace quorl
