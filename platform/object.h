// CObject and run-time class information: class name, schema, dynamic
// creation by name and IsKindOf, and the registry of serialisable classes
// that the archive uses to recreate objects from their stored class names.
#pragma once

#include "platform/types.h"

class CArchive;
class CObject;

// Schema flag: objects of the class accept older schemas and ask the archive
// which one they are reading (CArchive::GetObjectSchema).
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* (*m_pfnGetBaseClass)();

    const CRuntimeClass* BaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    bool IsSerializable() const { return (m_wSchema & ~VERSIONABLE_SCHEMA) != 0xFFFF; }
    CObject* CreateObject() const;

    // Registered classes by name (serialisable and dynamically creatable).
    static const CRuntimeClass* FromName(const char* name);
    static void Register(const CRuntimeClass* cls);
};

// Registers a class with the registry from a static initialiser.
struct CClassRegistration {
    explicit CClassRegistration(const CRuntimeClass* cls) { CRuntimeClass::Register(cls); }
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* cls) const;
    bool IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                                       \
public:                                                                   \
    static const CRuntimeClass class##class_name;                         \
    static const CRuntimeClass* GetThisClass() { return &class##class_name; } \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##class_name; }

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define VEXO_IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, creator)                  \
    const CRuntimeClass class_name::class##class_name = {                                   \
        #class_name, static_cast<int>(sizeof(class_name)), (schema), (creator),              \
        &base_name::GetThisClass};

#define IMPLEMENT_DYNAMIC(class_name, base_name) \
    VEXO_IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name)                              \
    CObject* class_name::CreateObject() { return new class_name; }              \
    VEXO_IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFF, class_name::CreateObject) \
    static CClassRegistration vexo_register_##class_name(&class_name::class##class_name);

#define IMPLEMENT_SERIAL(class_name, base_name, schema)                         \
    CObject* class_name::CreateObject() { return new class_name; }              \
    VEXO_IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, class_name::CreateObject) \
    static CClassRegistration vexo_register_##class_name(&class_name::class##class_name);

// Checked down-cast of the kind the class library offers.
template <typename T>
T* DynamicDowncast(CObject* p)
{
    return (p && p->IsKindOf(RUNTIME_CLASS(T))) ? static_cast<T*>(p) : nullptr;
}
template <typename T>
const T* DynamicDowncast(const CObject* p)
{
    return (p && p->IsKindOf(RUNTIME_CLASS(T))) ? static_cast<const T*>(p) : nullptr;
}
