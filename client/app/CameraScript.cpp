/*
 * Each Start builds a candidate script, plays a copy through Ends, and replaces the running one
 * only if the copy finishes within kMaxFrames. Play then advances it one frame per call.
 */
#include "client/app/CameraScript.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

bool MVL_CameraScript::StartTurn(float degrees)
{
    MVL_CameraScript next;
    next.m_active = 1;
    next.m_mode = kTurn;
    next.m_step = degrees * kDegreesToRadians;
    // Degrees become radians. One degree (0.01745) takes about 360 frames to pass kFullTurn.
    if (!std::isfinite(next.m_step) || next.m_step <= 0.0f || !next.Ends())
        return false;
    *this = next;
    return true;
}

bool MVL_CameraScript::StartZoom(float step, float followDistance)
{
    MVL_CameraScript next;
    next.m_active = 1;
    next.m_mode = kZoom;
    next.m_step = step;
    // Held at the far limit on its way out, a zoom from beyond it could never come back to where it began.
    next.m_progress = std::min(followDistance, kFarthest);
    next.m_distance = followDistance;
    if (!std::isfinite(step) || step == 0.0f || !std::isfinite(followDistance) || !next.Ends())
        return false;
    *this = next;
    return true;
}

void MVL_CameraScript::Stop()
{
    m_active = 0;
    m_reversed = 0;
}

MVL_CameraScript::Frame MVL_CameraScript::Play()
{
    Frame frame;
    if (!m_active)
        return frame;
    if (m_mode == kTurn) {
        m_progress += m_step;
        if (m_progress < kFullTurn)
            frame.turn = m_step;
        else
            m_active = 0;
        return frame;
    }
    if (m_mode != kZoom) {
        m_active = 0;
        return frame;
    }
    frame.zoom = true;
    m_distance += m_step;
    // Once the zoom has bounced at kNearest, its outward return stops at m_progress. For example,
    // from 100 at step 50 it goes out to 400, flips, goes down to 1, flips, and stops at 100.
    if (m_step > 0.0f && m_reversed && m_distance >= m_progress) {
        m_distance = m_progress;
        m_active = 0;
    } else if (m_distance > kFarthest) {
        m_distance = kFarthest;
        m_step = -m_step;
    } else if (m_distance < kNearest) {
        m_distance = kNearest;
        m_step = -m_step;
        m_reversed = 1;
    }
    frame.distance = m_distance;
    return frame;
}

bool MVL_CameraScript::Ends() const
{
    // Plays a copy, so the check leaves this script untouched.
    MVL_CameraScript copy = *this;
    for (uint32_t frame = 0; frame < kMaxFrames; ++frame) {
        copy.Play();
        if (!copy.m_active)
            return true;
    }
    return false;
}
