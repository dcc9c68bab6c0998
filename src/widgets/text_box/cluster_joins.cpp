/*
 * Settles, for a character the inline fast path of continues_cluster could not, whether it joins
 * the cluster before it, from its ICU grapheme-cluster-break class and its extended-pictographic
 * property. The first switch handles controls, marks and the joiner, which depend only on whether
 * a control came before. The second handles the classes that pair with a particular tail, starting
 * from the rule that anything joins a prepend. Every path rewrites `tail` to describe the
 * characters through `c`.
 */
#include "widgets/text_box/cluster_joins.hpp"

#include <unicode/uchar.h>

namespace hashgen::cluster_detail {

bool continues_slow(ClusterTail& tail, unsigned int c) {
    const auto code = static_cast<UChar32>(c);
    const auto kind = static_cast<UGraphemeClusterBreak>(
        u_getIntPropertyValue(code, UCHAR_GRAPHEME_CLUSTER_BREAK));
    // Kept because `tail` is overwritten before the comparisons that need its old value.
    const ClusterTail before = tail;
    switch (kind) {
        case U_GCB_CONTROL:
        case U_GCB_CR:
        case U_GCB_LF:
            tail = ClusterTail::control;
            return false;
        case U_GCB_EXTEND:
        case U_GCB_SPACING_MARK:
            // Marks after a pictograph keep a following joiner working.
            tail = before == ClusterTail::emoji ? ClusterTail::emoji : ClusterTail::other;
            // A mark joins anything but a control or line break: an acute accent after "e" joins,
            // one after LF does not.
            return before != ClusterTail::control;
        case U_GCB_ZWJ:
            // A joiner after a pictograph arms emoji_zwj, so the next pictograph joins.
            tail = before == ClusterTail::emoji ? ClusterTail::emoji_zwj : ClusterTail::other;
            return before != ClusterTail::control;
        default:
            break;
    }
    // Any class not settled above joins a prepend character.
    bool joins = before == ClusterTail::prepend;
    switch (kind) {
        case U_GCB_PREPEND:
            tail = ClusterTail::prepend;
            break;
        case U_GCB_REGIONAL_INDICATOR:
            joins = joins || before == ClusterTail::flag_half;
            // Regional indicators pair up: for three in a row, the second joins the first and
            // resets the tail, so the third starts a new flag.
            tail = before == ClusterTail::flag_half ? ClusterTail::other : ClusterTail::flag_half;
            break;
        case U_GCB_L:
            joins = joins || before == ClusterTail::hangul_l;
            tail = ClusterTail::hangul_l;
            break;
        case U_GCB_V:
        case U_GCB_LV:
            // V or LV joins an L, and V also joins a V, but LV never joins a V.
            joins = joins || before == ClusterTail::hangul_l ||
                    (kind == U_GCB_V && before == ClusterTail::hangul_v);
            tail = ClusterTail::hangul_v;
            break;
        case U_GCB_T:
        case U_GCB_LVT:
            joins = joins || (kind == U_GCB_LVT && before == ClusterTail::hangul_l) ||
                    (kind == U_GCB_T &&
                     (before == ClusterTail::hangul_v || before == ClusterTail::hangul_t));
            tail = ClusterTail::hangul_t;
            break;
        default:
            if (u_hasBinaryProperty(code, UCHAR_EXTENDED_PICTOGRAPHIC)) {
                // A pictograph joins only right after pictograph plus joiner.
                joins = joins || before == ClusterTail::emoji_zwj;
                tail = ClusterTail::emoji;
            } else {
                tail = ClusterTail::other;
            }
            break;
    }
    return joins;
}

}  // namespace hashgen::cluster_detail
