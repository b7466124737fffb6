#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

class CZPH_AnimInstance;
class CZPH_AnimSet;
class CZPH_CharBase;
class CZPH_CharEffect;
class CZPH_Model;

// One thing hung on an attachment point of a character's body: a shared model, an animated instance of its
// own or another character (owned), with a looping effect tied to it or none.
struct CZPH_Attachment {
    Matrix4 world{true};                                   // recomputed every full update
    CZPH_Model* model = nullptr;                           // model kind
    CZPH_AnimInstance* instance = nullptr;                 // animated kind
    CZPH_CharBase* character = nullptr;                    // character kind
    CZPH_CharEffect* effect = nullptr;
    CZPH_AnimSet* set = nullptr;                           // of the animated kind
    int32_t slot = 0;                                      // attachment point 0..9 of the body
    int32_t slotId = 0;                                    // the caller's number for it
    Matrix4 local{true};                                   // rotation, uniform scale, offset
};
