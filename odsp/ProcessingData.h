// Bases of the data records and of the processing configurations; they add nothing of their own.
#pragma once

#include "odsp/DynamicType.h"

namespace ODSP {

// Base of data records (audio, spectra, peaks, frames, segments).
class ProcessingData : public DynamicType
{
public:
    explicit ProcessingData(unsigned attributeCount) : DynamicType(attributeCount) { }
    ProcessingData(const ProcessingData& source, bool shareData = false, bool deep = true)
        : DynamicType(source, shareData, deep)
    { }
    ProcessingData(const ProcessingData& source, RecordStorage& storage)
        : DynamicType(source, storage)
    { }
};

// Base of the configuration of a processing.
class ProcessingConfig : public DynamicType
{
public:
    explicit ProcessingConfig(unsigned attributeCount) : DynamicType(attributeCount) { }
    ProcessingConfig(const ProcessingConfig& source, bool shareData = false, bool deep = true)
        : DynamicType(source, shareData, deep)
    { }
    ProcessingConfig(const ProcessingConfig& source, RecordStorage& storage)
        : DynamicType(source, storage)
    { }
    const char* GetClassName() const override { return "Processing"; }
};

// Base of the configuration of a data record.
class ProcessingDataConfig : public DynamicType
{
public:
    explicit ProcessingDataConfig(unsigned attributeCount) : DynamicType(attributeCount) { }
    ProcessingDataConfig(const ProcessingDataConfig& source, bool shareData = false,
                         bool deep = true)
        : DynamicType(source, shareData, deep)
    { }
    ProcessingDataConfig(const ProcessingDataConfig& source, RecordStorage& storage)
        : DynamicType(source, storage)
    { }
};

} // namespace ODSP
