#include "area_overlaps.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace ledctl {
namespace {

constexpr size_t kNone = std::string::npos;

// An area as a point of four coordinates, (left, -right, top, -bottom): an
// earlier area overlaps area q exactly when each of its coordinates is at
// most the bound of q, (q.right, -q.left, q.bottom, -q.top).
using Point = std::array<long long, 4>;

Point PointOf(const Area& a) { return {a.left, -a.right, a.top, -a.bottom}; }
Point BoundOf(const Area& a) { return {a.right, -a.left, a.bottom, -a.top}; }

bool Within(const Point& p, const Point& bound) {
    return p[0] <= bound[0] && p[1] <= bound[1] && p[2] <= bound[2] && p[3] <= bound[3];
}

// A k-d tree of the points, split on the four coordinates in turn; each node
// knows the box its subtree spans and the first area in it, so a search
// passes over every subtree that lies beyond the bound or holds no earlier
// area than the best found. The subtree of the slots [lo, hi) has its root
// at their middle.
class Tree {
public:
    explicit Tree(const std::vector<Area>& areas) : m_points(areas.size()), m_nodes(areas.size()) {
        for (size_t i = 0; i < areas.size(); ++i) m_points[i] = PointOf(areas[i]);
        std::vector<size_t> order(areas.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        Build(order, 0, order.size(), 0);
    }

    // The first area before limit whose point is within bound, or kNone.
    size_t First(const Point& bound, size_t limit) const {
        size_t best = kNone;
        Search(0, m_nodes.size(), bound, std::min(limit, m_nodes.size()), best);
        return best;
    }

private:
    struct Node {
        size_t area;   // the area at this node
        size_t first;  // the first area of the subtree
        Point low, high;
    };

    void Build(std::vector<size_t>& order, size_t lo, size_t hi, size_t depth) {
        if (lo >= hi) return;
        const size_t mid = lo + (hi - lo) / 2;
        const size_t axis = depth % 4;
        std::nth_element(order.begin() + static_cast<long>(lo), order.begin() + static_cast<long>(mid),
                         order.begin() + static_cast<long>(hi),
                         [this, axis](size_t a, size_t b) { return m_points[a][axis] < m_points[b][axis]; });
        Build(order, lo, mid, depth + 1);
        Build(order, mid + 1, hi, depth + 1);
        Node& n = m_nodes[mid];
        n.area = order[mid];
        n.first = n.area;
        n.low = n.high = m_points[n.area];
        for (const size_t child : {Middle(lo, mid), Middle(mid + 1, hi)}) {
            if (child == kNone) continue;
            const Node& c = m_nodes[child];
            n.first = std::min(n.first, c.first);
            for (size_t d = 0; d < 4; ++d) {
                n.low[d] = std::min(n.low[d], c.low[d]);
                n.high[d] = std::max(n.high[d], c.high[d]);
            }
        }
    }

    static size_t Middle(size_t lo, size_t hi) { return lo < hi ? lo + (hi - lo) / 2 : kNone; }

    void Search(size_t lo, size_t hi, const Point& bound, size_t limit, size_t& best) const {
        const size_t mid = Middle(lo, hi);
        if (mid == kNone) return;
        const Node& n = m_nodes[mid];
        if (n.first >= std::min(best, limit) || !Within(n.low, bound)) return;
        if (Within(n.high, bound)) {
            best = n.first;  // the whole subtree is within; its first is earlier than limit and best
            return;
        }
        if (n.area < std::min(best, limit) && Within(m_points[n.area], bound)) best = n.area;
        // The side with the earlier first area first: the other is then often passed over.
        const size_t left = Middle(lo, mid), right = Middle(mid + 1, hi);
        const bool leftFirst = right == kNone || (left != kNone && m_nodes[left].first <= m_nodes[right].first);
        if (leftFirst) {
            Search(lo, mid, bound, limit, best);
            Search(mid + 1, hi, bound, limit, best);
        } else {
            Search(mid + 1, hi, bound, limit, best);
            Search(lo, mid, bound, limit, best);
        }
    }

    std::vector<Point> m_points;  // by area
    std::vector<Node> m_nodes;    // by slot
};

}  // namespace

std::vector<size_t> FirstEarlierOverlaps(const std::vector<Area>& areas) {
    const Tree tree(areas);
    std::vector<size_t> first(areas.size(), kNone);
    for (size_t i = 0; i < areas.size(); ++i) first[i] = tree.First(BoundOf(areas[i]), i);
    return first;
}

}  // namespace ledctl
