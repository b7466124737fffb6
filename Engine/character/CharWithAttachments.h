#pragma once
#include "Engine/character/CharBase.h"

#include <memory>

// A player character: the body with a head and a hair model that share its skeleton and animation set. The
// body's full update poses the set once; head and hair are only skinned with that pose.
class CZPH_CharWithAttachments : public CZPH_CharBase {
public:
    CZPH_CharWithAttachments() = default;
    ~CZPH_CharWithAttachments() override;

    // Head and hair drag trails of their own beside the body's.
    void UpdateMotionBlur() override;
    void RenderMotionBlur() override;
    void EnableMotionBlur(int32_t on) override;
    void Release() override;
    void SetLod(int32_t level) override;
    int32_t Update(float t, int32_t detail) override;
    // Head and hair are drawn only with a head.
    void Render(int32_t pass) override;
    using CZPH_CharBase::CloneFrom;
    // The base's copy, then head and hair of their own made from the other's models.
    virtual plat::HRESULT CloneFrom(const CZPH_CharWithAttachments& other);

    plat::HRESULT LoadHead(const char* name);
    plat::HRESULT LoadHair(const char* name);
    // The body's set, also attached to head and hair.
    plat::HRESULT LoadAnimSet(const char* name);

    CZPH_AnimInstance* Hair = nullptr;
    CZPH_AnimInstance* Head = nullptr;
    std::unique_ptr<CZPH_AttachTrail> HairTrail;
    std::unique_ptr<CZPH_AttachTrail> HeadTrail;

private:
    // Gives back what part holds and puts a new instance of the named model in its place.
    plat::HRESULT LoadPart(CZPH_AnimInstance*& part, std::unique_ptr<CZPH_AttachTrail>& trail, const char* name);
    void ReleasePart(CZPH_AnimInstance*& part);
};
