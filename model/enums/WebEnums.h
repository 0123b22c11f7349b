#pragma once
// The enumerations of the account web service, with their values.
#include "model/EnumTypes.h"

namespace Kelvarin::Net {

// HTTP method; the value name is the method sent.
enum class WebApiMethodsEnum : int {
  GET = 0,
  POST = 1,
  PUT = 2,
  PATCH = 3,
  DELETE = 4,
};

// Dropbox upload mode.
enum class UploadModeEnum : int {
  add = 0,
  overwrite = 1,
  update = 2,
};

// Relation between two accounts.
enum class UserRelationEnum : int {
  Unknown = 0,
  InvitationSent = 1,
  Refused = 2,
  Friend = 3,
  Blocked = 4,
};

}  // namespace Kelvarin::Net
