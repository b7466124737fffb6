/*
 * Ties a pooled effect instance to its character, its model's bones and its name, and lets the
 * scene entity fire the effect's key events or hand it to the manager for drawing.
 */
#include "Engine/world/VFXInstance.h"

#include "Engine/character/CharBase.h"
#include "Engine/model/AnimInstance.h"
#include "Engine/model/AnimSet.h"
#include "Engine/world/VFXManager.h"

#include <cstring>

void CZPH_VFXInstance::SetOwner(CZPH_CharBase* owner) {
    m_owner = owner;
    m_vfx.SetOwner(owner);
}

void CZPH_VFXInstance::BindToModel(CZPH_AnimInstance* instance) {
    CZPH_AnimSet* set = instance ? instance->AnimSet() : nullptr;
    if (!set || set->BoneCount() <= 0) return;
    m_vfx.BindToModel(&set->Bone(0), set->BoneCount());
}

void CZPH_VFXInstance::SetName(const char* name) {
    // Longer names are cut to kMaxName characters; m_name holds one more, so the terminator always
    // fits.
    const size_t length = std::min(std::strlen(name), kMaxName);
    std::memcpy(m_name.data(), name, length);
    m_name[length] = '\0';
}

void CZPH_VFXInstance::EffectEntity::Update(float time) { m_instance.m_vfx.FireKeyEvents(time); }

void CZPH_VFXInstance::EffectEntity::Render(CZPH_SceneEngineServices*, float) {
    // The manager updates the elements at engine time and queues the instance.
    m_instance.m_manager->RenderEntity(m_instance);
}
