#include "generator/Voronoi.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <boost/polygon/voronoi.hpp>

namespace Kelvarin::Hex::Generator {

namespace {

namespace bp = boost::polygon;

struct D2 {
  double x, y;
};

std::uint64_t Key(Point p) {
  // +0.0f folds -0 into 0, which compares equal and must find the same site.
  auto bx = std::bit_cast<std::uint32_t>(p.x + 0.0f);
  auto by = std::bit_cast<std::uint32_t>(p.y + 0.0f);
  return (static_cast<std::uint64_t>(bx) << 32) | by;
}

// The exponent k of the snapping grid 2^-k: as fine as possible while the largest
// coordinate stays within 2^30, leaving the builder's int32 range headroom.
int GridExponent(std::span<const Point> points) {
  double maxAbs = 0;
  for (const Point& p : points) maxAbs = std::max({maxAbs, std::fabs(double(p.x)), std::fabs(double(p.y))});
  if (maxAbs == 0) return 0;
  int e = 0;
  std::frexp(maxAbs, &e);  // maxAbs < 2^e
  return 30 - e;
}

// Clips the line O + t D, t in [t0, t1], to the box. Ends that land on a side get that
// side's coordinate exactly, so that callers can recognise border points by equality.
bool Clip(D2 o, D2 d, double t0, double t1, const Rect& box, std::optional<Point>& p0,
          std::optional<Point>& p1) {
  const double xmin = box.x, xmax = double(box.x) + box.width;
  const double ymin = box.y, ymax = double(box.y) + box.height;
  // side index per end: 0 none, 1 xmin, 2 xmax, 3 ymin, 4 ymax
  int side0 = 0, side1 = 0;
  auto edge = [&](double p, double q, int side) {
    if (p == 0) return q >= 0;
    double r = q / p;
    if (p < 0) {
      if (r > t0) { t0 = r; side0 = side; }
    } else {
      if (r < t1) { t1 = r; side1 = side; }
    }
    return true;
  };
  if (!edge(-d.x, o.x - xmin, 1) || !edge(d.x, xmax - o.x, 2) || !edge(-d.y, o.y - ymin, 3) ||
      !edge(d.y, ymax - o.y, 4))
    return false;
  if (t0 > t1) return false;
  auto at = [&](double t, int side) {
    double x = std::clamp(o.x + t * d.x, xmin, xmax);
    double y = std::clamp(o.y + t * d.y, ymin, ymax);
    if (side == 1) x = xmin;
    if (side == 2) x = xmax;
    if (side == 3) y = ymin;
    if (side == 4) y = ymax;
    return Point{static_cast<float>(x), static_cast<float>(y)};
  };
  p0 = at(t0, side0);
  p1 = at(t1, side1);
  return true;
}

// Keeps the part of a convex polygon where |p - a| <= |p - b|.
void CutByBisector(const std::vector<D2>& poly, D2 a, D2 b, std::vector<D2>& out) {
  const D2 n{b.x - a.x, b.y - a.y};
  const D2 m{(a.x + b.x) / 2, (a.y + b.y) / 2};
  auto side = [&](D2 p) { return (p.x - m.x) * n.x + (p.y - m.y) * n.y; };
  out.clear();
  for (std::size_t i = 0; i < poly.size(); ++i) {
    D2 p = poly[i], q = poly[(i + 1) % poly.size()];
    double sp = side(p), sq = side(q);
    if (sp <= 0) out.push_back(p);
    if ((sp < 0 && sq > 0) || (sp > 0 && sq < 0)) {
      double t = sp / (sp - sq);
      out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
    }
  }
}

}  // namespace

Voronoi::Voronoi(std::span<const Point> points, Rect box, std::uint32_t /*seed*/)
    : sites_(points.begin(), points.end()), box_(box), neighbours_(points.size()) {
  for (const Point& p : sites_)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      throw std::invalid_argument("Voronoi: non-finite site coordinate");

  const int k = GridExponent(sites_);
  const double scale = std::ldexp(1.0, k);
  std::vector<bp::point_data<int>> snapped;
  snapped.reserve(sites_.size());
  for (const Point& p : sites_)
    snapped.emplace_back(static_cast<int>(std::llround(p.x * scale)), static_cast<int>(std::llround(p.y * scale)));

  bp::voronoi_diagram<double> vd;
  bp::construct_voronoi(snapped.begin(), snapped.end(), &vd);

  // Points that snap together share one cell; the builder keeps one of their indices.
  std::unordered_map<std::uint64_t, int> bySnapped;
  bySnapped.reserve(vd.num_cells());
  lookup_.reserve(sites_.size());
  auto snapKey = [&](std::size_t i) {
    return (std::uint64_t(std::uint32_t(snapped[i].x())) << 32) | std::uint32_t(snapped[i].y());
  };
  for (const auto& cell : vd.cells()) bySnapped[snapKey(cell.source_index())] = int(cell.source_index());
  for (std::size_t i = 0; i < sites_.size(); ++i) {
    auto owner = bySnapped.find(snapKey(i));
    if (owner != bySnapped.end()) lookup_.emplace(Key(sites_[i]), owner->second);
  }

  edges_.reserve(vd.num_edges() / 2);
  for (const auto& e : vd.edges()) {
    if (e.twin() < &e) continue;  // each edge once, in the builder's order
    const int ia = int(e.cell()->source_index());
    const int ib = int(e.twin()->cell()->source_index());
    neighbours_[ia].push_back(ib);
    neighbours_[ib].push_back(ia);

    VoronoiEdge out{sites_[ia], sites_[ib], std::nullopt, std::nullopt};
    const D2 a{sites_[ia].x, sites_[ia].y}, b{sites_[ib].x, sites_[ib].y};
    // Travelling from vertex0 to vertex1 keeps cell a on the left.
    const D2 dir{a.y - b.y, b.x - a.x};
    const auto* v0 = e.vertex0();
    const auto* v1 = e.vertex1();
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (v0 && v1) {
      D2 o{v0->x() / scale, v0->y() / scale};
      Clip(o, {v1->x() / scale - o.x, v1->y() / scale - o.y}, 0, 1, box_, out.p0, out.p1);
    } else if (v0) {
      Clip({v0->x() / scale, v0->y() / scale}, dir, 0, inf, box_, out.p0, out.p1);
    } else if (v1) {
      Clip({v1->x() / scale, v1->y() / scale}, dir, -inf, 0, box_, out.p0, out.p1);
    } else {
      Clip({(a.x + b.x) / 2, (a.y + b.y) / 2}, dir, -inf, inf, box_, out.p0, out.p1);
    }
    edges_.push_back(out);
  }
}

std::vector<Point> Voronoi::Region(Point site) const {
  auto it = lookup_.find(Key(site));
  if (it == lookup_.end()) return {};
  const int i = it->second;
  const double x0 = box_.x, y0 = box_.y, x1 = double(box_.x) + box_.width, y1 = double(box_.y) + box_.height;
  std::vector<D2> poly{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  std::vector<D2> next;
  poly.reserve(16);
  next.reserve(16);
  const D2 a{sites_[i].x, sites_[i].y};
  for (int j : neighbours_[i]) {
    CutByBisector(poly, a, {sites_[j].x, sites_[j].y}, next);
    poly.swap(next);
    if (poly.empty()) break;
  }
  std::vector<Point> out;
  out.reserve(poly.size());
  for (const D2& p : poly) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  return out;
}

}  // namespace Kelvarin::Hex::Generator
