// What a pass does with a message it rejects.
#pragma once

// Normal deletes it on the server, Read-only only reports it. userinfo.cfg keeps it as a
// number: 0 Normal, 1 Read-only.
enum class OperationMode { Normal, ReadOnly };
