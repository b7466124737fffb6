#pragma once

// The base of objects that carry their own list links, so that an intrusive list chains them without nodes
// and deletes owned ones through the virtual destructor.
class CHandleBase {
public:
    CHandleBase() = default;
    CHandleBase(const CHandleBase&) = delete;
    CHandleBase& operator=(const CHandleBase&) = delete;
    virtual ~CHandleBase() = default;

    CHandleBase* m_prev = nullptr;
    CHandleBase* m_next = nullptr;
};
