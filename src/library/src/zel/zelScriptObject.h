// Script objects: what a value of object type holds. A movie clip as scripts
// see it (ASSprite: properties, the clip's variables and eight methods),
// fixed-length arrays, the global Math object and script functions. All are
// counted; an object deletes itself when its last reference goes.
#pragma once
#include "ReferenceBase.h"
#include "zelAction.h"
#include "zelVariable.h"

#include <map>
#include <string>
#include <vector>

namespace zel {

class ASObject : public ReferenceBase {
public:
    enum { TYPE_SPRITE = 0, TYPE_ARRAY = 1, TYPE_MATH = 2, TYPE_FUNCTION = 3 };
    explicit ASObject(int type);
    ~ASObject() override;
    virtual Variable GetMember(const std::string& name, MovieClip* clip);
    virtual void     SetMember(const std::string& name, const Variable& value, MovieClip* clip);
    virtual Variable CallMethod(const std::string& name, const std::vector<Variable>& args, MovieClip* clip);
    int GetType() const { return m_type; }

    // Drops the values the object holds (used to break reference cycles at shutdown).
    virtual void ClearMembers() {}

protected:
    int m_type;

private:
    friend void   asobject_BreakCycles();
    friend size_t asobject_LiveCount();
    ASObject* m_liveNext = nullptr;
    ASObject* m_livePrev = nullptr;
};

// Empties every live script object's values, so objects that only hold each
// other go; objects still held from outside keep living (emptied).
void   asobject_BreakCycles();
size_t asobject_LiveCount();

typedef Variable (*stateMethod)(MovieClip* This, MovieClip* from, const std::vector<Variable>& args);

class ASSprite : public ASObject {
public:
    explicit ASSprite(MovieClip* movieClip);
    ~ASSprite() override;
    Variable GetMember(const std::string& name, MovieClip* clip) override;
    void     SetMember(const std::string& name, const Variable& value, MovieClip* clip) override;
    Variable CallMethod(const std::string& name, const std::vector<Variable>& args, MovieClip* clip) override;

    void       Invalidate();   // no longer attached to a clip: everything answers undefined
    void       Detach() { m_movieClip = nullptr; }   // the clip is going and forgets this object itself
    MovieClip* GetMovieClip() const { return m_movieClip; }

    static void SetMethods();
    static std::map<std::string, stateMethod> sm_Methods;

private:
    MovieClip* m_movieClip;   // not counted: the clip owns its script objects
};

class ASArray : public ASObject {
public:
    explicit ASArray(int num) : ASObject(TYPE_ARRAY), m_array(size_t(num > 0 ? num : 0)) {}
    Variable GetMember(const std::string& name, MovieClip* clip) override;
    void     SetMember(const std::string& name, const Variable& value, MovieClip* clip) override;
    Variable CallMethod(const std::string& name, const std::vector<Variable>& args, MovieClip* clip) override;
    void     ClearMembers() override;
    size_t   Length() const { return m_array.size(); }

private:
    std::vector<Variable> m_array;   // its length never changes
};

class ASMath : public ASObject {
public:
    ASMath();
    Variable GetMember(const std::string& name, MovieClip* clip) override;
    Variable CallMethod(const std::string& name, const std::vector<Variable>& args, MovieClip* clip) override;
    void     ClearMembers() override { m_Math.clear(); }
    void     SetMethods();

private:
    VariableList m_Math;
};

class ASFunction : public ASObject {
public:
    ASFunction(const std::vector<std::string>& params, ActionTAG* beginTag);   // takes the body
    ~ASFunction() override;
    // Arguments into the parameters, the function's constant pool in force
    // while the body runs on this object's locals.
    Variable Invoke(MovieClip* state, const std::vector<Variable>& args);
    void     ClearMembers() override { m_localVars.clear(); }
    const VariableList& GetLocalVariables() const { return m_localVars; }

private:
    VariableList             m_localVars;
    std::vector<std::string> m_paramsName;
    std::vector<std::string> m_constantTbl;
    ActionTAG*               m_startAction;
};

float posture_GetAngle(const POSTURE& posture);   // degrees, with the constant 3.14159

}  // namespace zel
