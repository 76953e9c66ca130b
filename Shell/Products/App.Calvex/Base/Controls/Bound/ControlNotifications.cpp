/*
 * Each exchange is one synchronous call in which the answerer writes into the sender's own record,
 * so a query can live on the stack.
 */
#include "Base/Controls/Bound/ControlNotifications.h"

bool SendControlNotify(Tesk::CCmdTarget* target, NMHDR& header) {
    if (target == nullptr) {
        return false;
    }
    LRESULT result = 0;
    return target->OnMsgNotify(&header, &result);
}

Tesk::CCmdTarget* QueryControlHandler(Tesk::CCmdTarget* target, HWND control, int commandCode,
                                      Tesk::CWindow** activate) {
    if (activate != nullptr) {
        *activate = nullptr;
    }
    if (target == nullptr) {
        return nullptr;
    }
    NMCTLGETHANDLER query;
    query.hdr = NMHDR{control, static_cast<UINT_PTR>(static_cast<unsigned>(::GetDlgCtrlID(control))), CTLN_GETHANDLER};
    query.CommandCode = commandCode;
    // The result can be ignored: an unanswered query keeps its defaults, a null handler and a null
    // window.
    SendControlNotify(target, query.hdr);
    if (activate != nullptr) {
        *activate = query.ActivateWindow;
    }
    return query.Handler;
}
