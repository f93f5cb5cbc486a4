/*
 * Duplicates each argument on its own stack first, since lua_xmove pops what it moves.
 */
#include "script/VarArgs.h"

namespace rf::script {

int VarArgs::Push(lua_State* target) const {
    lua_checkstack(target, count_ + 1);
    for (int i = 0; i < count_; ++i) {
        lua_pushvalue(L_, first_ + i);
        if (target != L_) lua_xmove(L_, target, 1);
    }
    return count_;
}

}  // namespace rf::script
