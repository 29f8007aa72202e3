// The exports that manage the library and work on its contexts: checks in
// order (initialised, pointers, context id), one call on the engine, the
// engine's code returned unchanged.
#include "ridgel/ridgel.h"

#include "frontend/c_api_frame.h"
#include "frontend/context/context_table.h"

using ridgel::callOnContext;
using ridgel::contextTable;
using ridgel::RidgelContextBase;

namespace {

// Every export in this file except RdInitialize checks this before anything else.
bool initialized() { return contextTable().initialized(); }

}  // namespace

extern "C" {

RD_EXPORT int RdInitialize(void) {
  try {
    return contextTable().initialize();
  } catch (...) {
    // Any exception during initialisation is reported as an allocation failure.
    return RD_ERROR_ALLOCATION;
  }
}

RD_EXPORT int RdFinalize(void) {
  // Calling finalise before initialising is refused with this code.
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  try {
    return contextTable().finalize();
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

RD_EXPORT int RdCreateContext(int* contextId) {
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  if (contextId == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  try {
    return contextTable().createContext(contextId);
  } catch (...) {
    // Exceptions here map to RD_ERROR_ALLOCATION, whereas RdDestroyContext maps them to
    // RD_ERROR_UNEXPECTED.
    return RD_ERROR_ALLOCATION;
  }
}

RD_EXPORT int RdDestroyContext(int contextId) {
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  try {
    return contextTable().destroyContext(contextId);
  } catch (...) {
    return RD_ERROR_UNEXPECTED;
  }
}

RD_EXPORT int RdExtract(const unsigned char* raw, int width, int height, int res,
                        unsigned char* tpt, int* tptSize, int context) {
  // The initialisation check comes before the pointer checks, so an uninitialised library with
  // null pointers reports NOT_INITIALIZED.
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  if (tpt == nullptr || raw == nullptr || tptSize == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  // The id is resolved by callOnContext, and the lambda's engine code is returned unchanged.
  return callOnContext(context, [&](RidgelContextBase& c) {
    // This is the same path as RdExtractEx with the RD_TEMPLATE_DEFAULT format.
    return c.extract(raw, width, height, res, tpt, tptSize, RD_TEMPLATE_DEFAULT);
  });
}

RD_EXPORT int RdExtractEx(const unsigned char* raw, int width, int height, int res,
                          unsigned char* tpt, int* tptSize, int context, int format) {
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  // Width, height, resolution and format are not checked here and go straight to the engine.
  if (tpt == nullptr || raw == nullptr || tptSize == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  return callOnContext(context, [&](RidgelContextBase& c) {
    return c.extract(raw, width, height, res, tpt, tptSize, format);
  });
}

RD_EXPORT int RdConvertTemplate(const unsigned char* tpt, unsigned char* newTpt,
                                int* newTptSize, int context, int format) {
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  if (tpt == nullptr || newTpt == nullptr || newTptSize == nullptr) {
    return RD_ERROR_INVALID_ARGUMENT;
  }
  // The format reaches the engine unchecked.
  return callOnContext(context, [&](RidgelContextBase& c) {
    return c.convertTemplate(tpt, newTpt, newTptSize, format);
  });
}

RD_EXPORT int RdVerify(const unsigned char* queryTpt, const unsigned char* referenceTpt,
                       int* score, int context) {
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  if (queryTpt == nullptr || referenceTpt == nullptr || score == nullptr) {
    return RD_ERROR_INVALID_ARGUMENT;
  }
  return callOnContext(context, [&](RidgelContextBase& c) {
    return c.verify(queryTpt, referenceTpt, score);
  });
}

RD_EXPORT int RdIdentifyPrepare(const unsigned char* queryTpt, int context) {
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  if (queryTpt == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  // Only the query pointer is checked here.
  return callOnContext(context,
                       [&](RidgelContextBase& c) { return c.identifyPrepare(queryTpt); });
}

RD_EXPORT int RdIdentify(const unsigned char* referenceTpt, int* score, int context) {
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  if (referenceTpt == nullptr || score == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  return callOnContext(context,
                       [&](RidgelContextBase& c) { return c.identify(referenceTpt, score); });
}

RD_EXPORT int RdSetIdentifyParameters(int threshold, int rotationMax, int context) {
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  // threshold and rotationMax are passed through with no range check at this layer.
  return callOnContext(context, [&](RidgelContextBase& c) {
    return c.setIdentifyParameters(threshold, rotationMax);
  });
}

RD_EXPORT int RdSetVerifyParameters(int threshold, int rotationMax, int context) {
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  return callOnContext(context, [&](RidgelContextBase& c) {
    return c.setVerifyParameters(threshold, rotationMax);
  });
}

RD_EXPORT int RdGetIdentifyParameters(int* threshold, int* rotationMax, int context) {
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  // Both output pointers are required.
  if (threshold == nullptr || rotationMax == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  return callOnContext(context, [&](RidgelContextBase& c) {
    return c.getIdentifyParameters(threshold, rotationMax);
  });
}

RD_EXPORT int RdGetVerifyParameters(int* threshold, int* rotationMax, int context) {
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  if (threshold == nullptr || rotationMax == nullptr) return RD_ERROR_INVALID_ARGUMENT;
  return callOnContext(context, [&](RidgelContextBase& c) {
    return c.getVerifyParameters(threshold, rotationMax);
  });
}

RD_EXPORT int RdStartEnroll(int context) {
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  // The context id is the only argument.
  return callOnContext(context, [](RidgelContextBase& c) { return c.startEnroll(); });
}

// Note the parameter order: format comes before context here, whereas RdExtractEx puts context
// before format.
RD_EXPORT int RdEnroll(const unsigned char* raw, int width, int height, int res,
                       unsigned char* tpt, int* tptSize, int* quality, int format,
                       int context) {
  if (!initialized()) return RD_ERROR_NOT_INITIALIZED;
  // Unlike extraction, the quality output is required as well.
  if (tpt == nullptr || raw == nullptr || tptSize == nullptr || quality == nullptr) {
    return RD_ERROR_INVALID_ARGUMENT;
  }
  return callOnContext(context, [&](RidgelContextBase& c) {
    return c.enroll(raw, width, height, res, tpt, tptSize, quality, format);
  });
}

}  // extern "C"
