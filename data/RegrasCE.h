#pragma once

class RecordSet;
class TdmA;

// The return calls (cdsCE): a new call is issued, changed and due on the
// working date and starts open; its code is the server's and the user who
// recorded it is set by the server, so both are read-only.
void RegrasCE(TdmA &dm, RecordSet &rs);
