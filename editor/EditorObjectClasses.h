// The editor's classes registered with the object factory by tag.
#pragma once

// Registers every editor class that exists with its tag's row of the factory (process-wide,
// user-interface thread; calling again changes nothing). The editor host calls it before it
// builds a view manager; tests that create objects by tag call it too.
void RegisterEditorObjectClasses();
