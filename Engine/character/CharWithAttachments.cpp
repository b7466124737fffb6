/*
 * Adds a head part and a hair part, both animated by the body's skeleton, to a character. Loading
 * a part releases the old one and drops its trail. Animation-set loading, cloning, detail level,
 * update, motion blur and drawing each handle the parts first and then defer to the base. Release
 * frees the trails and the parts before the base's release, and the destructor calls it.
 */
#include "Engine/character/CharWithAttachments.h"

#include "Engine/model/AnimInstance.h"
#include "Engine/model/ModelManager.h"
#include "renderer/Renderer.h"

CZPH_CharWithAttachments::~CZPH_CharWithAttachments() { CZPH_CharWithAttachments::Release(); }

void CZPH_CharWithAttachments::ReleasePart(CZPH_AnimInstance*& part) {
    // The pointer is cleared even when no manager can release it.
    if (part && MeshManager) MeshManager->ReleaseInstance(part);
    part = nullptr;
}

plat::HRESULT CZPH_CharWithAttachments::LoadPart(CZPH_AnimInstance*& part, std::unique_ptr<CZPH_AttachTrail>& trail,
                                                const char* name) {
    if (!name || name[0] == '\0' || !MeshManager) return plat::E_FAIL;
    // The old trail was set up for the replaced instance, so it is dropped and motion blur turns
    // off until EnableMotionBlur is called again.
    trail.reset();
    MotionBlurOn = 0;
    ReleasePart(part);
    part = MeshManager->CreateInstance(name);
    if (!part) return plat::E_FAIL;
    // Without a skeleton the part gets no animation set or owner here; LoadAnimSet assigns them
    // later.
    if (Skeleton) {
        part->SetAnimSet(Skeleton);
        part->SetOwner(this);
    }
    return plat::S_OK;
}

plat::HRESULT CZPH_CharWithAttachments::LoadHead(const char* name) { return LoadPart(Head, HeadTrail, name); }

plat::HRESULT CZPH_CharWithAttachments::LoadHair(const char* name) { return LoadPart(Hair, HairTrail, name); }

plat::HRESULT CZPH_CharWithAttachments::LoadAnimSet(const char* name) {
    const plat::HRESULT loaded = CZPH_CharBase::LoadAnimSet(name);
    if (loaded != plat::S_OK) return loaded;
    // The parts move to the new skeleton only after the base load succeeds.
    for (CZPH_AnimInstance* part : {Head, Hair})
        if (part) part->SetAnimSet(Skeleton);
    return plat::S_OK;
}

plat::HRESULT CZPH_CharWithAttachments::CloneFrom(const CZPH_CharWithAttachments& other) {
    if (CZPH_CharBase::CloneFrom(other) != plat::S_OK) return plat::E_FAIL;
    // The parts are recreated by name through this character's manager, so no instance is shared
    // with the other character.
    if (other.Head && LoadPart(Head, HeadTrail, MeshManager->GetInstanceName(other.Head)) != plat::S_OK) return plat::E_FAIL;
    if (other.Hair && LoadPart(Hair, HairTrail, MeshManager->GetInstanceName(other.Hair)) != plat::S_OK) return plat::E_FAIL;
    return plat::S_OK;
}

void CZPH_CharWithAttachments::UpdateMotionBlur() {
    if (HeadTrail && Head) HeadTrail->AddSample(*Head, Position);
    if (HairTrail && Hair) HairTrail->AddSample(*Hair, Position);
    CZPH_CharBase::UpdateMotionBlur();
}

void CZPH_CharWithAttachments::RenderMotionBlur() {
    if (HeadTrail) HeadTrail->Render();
    if (HairTrail) HairTrail->Render();
    // The identity matrix is pushed again after the part trails so that the base trail draws in
    // world space.
    if (CZPH_Renderer* renderer = Engine() ? Engine()->Renderer() : nullptr) renderer->PushMatrix(Matrix4(true));
    CZPH_CharBase::RenderMotionBlur();
}

void CZPH_CharWithAttachments::EnableMotionBlur(int32_t on) {
    // The part trails are set up only when blur turns on from off and a head exists; the hair
    // trail is optional.
    if (Engine() && Head && !MotionBlurOn && on) {
        SetupTrail(HeadTrail, *Head);
        if (Hair) SetupTrail(HairTrail, *Hair);
    }
    CZPH_CharBase::EnableMotionBlur(on);
}

void CZPH_CharWithAttachments::Release() {
    HeadTrail.reset();
    HairTrail.reset();
    ReleasePart(Head);
    ReleasePart(Hair);
    CZPH_CharBase::Release();
}

void CZPH_CharWithAttachments::SetLod(int32_t level) {
    if (Hair) Hair->SetLevel(level);
    if (Head) Head->SetLevel(level);
    CZPH_CharBase::SetLod(level);
}

int32_t CZPH_CharWithAttachments::Update(float t, int32_t detail) {
    if (!CZPH_CharBase::Update(t, detail)) return 0;
    // The parts are skinned only when the base update reports it ran, and they reuse the body's
    // pose.
    for (CZPH_AnimInstance* part : {Head, Hair})
        if (part) part->SkinWithSharedPose(detail);
    return 1;
}

void CZPH_CharWithAttachments::Render(int32_t pass) {
    CZPH_Renderer* renderer = Engine() ? Engine()->Renderer() : nullptr;
    const float opacity = Alpha * FadeInAlpha;
    // The parts draw under their own tint, then the base draws the body, its attachments and its
    // effects.
    if (renderer && Head && !DontRenderChar && opacity > kMinOpacity) {
        const bool faded = BeginTint(*renderer, pass, opacity);
        renderer->PushMatrix(Matrix4(true));
        for (CZPH_AnimInstance* part : {Head, Hair}) {
            if (!part) continue;
            if (faded) part->SetSortCentre(Position);
            part->QueueMeshes();
        }
        if (faded) EndTint(*renderer);
    }
    CZPH_CharBase::Render(pass);
}
