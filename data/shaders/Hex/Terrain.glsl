// The map's ground: each vertex carries three blend weights (its colour's red, green
// and blue) and the three terrain type indices they belong to (uv2), so the strips and
// corners between cells fade from one ground texture to the next. Textures are laid in
// world space, so neighbouring cells' tiles run on without seams. With GRID_ON the cells'
// outlines are drawn over the ground: each point finds the cell it lies in (pointy-top
// hexagons of outer radius 10, the first at the origin) and darkens near its edges.
#ifdef VERTEX
layout(location = 0) in vec3 vdn_Position;
layout(location = 1) in vec3 vdn_Normal;
layout(location = 2) in vec4 vdn_Color;
layout(location = 5) in vec3 vdn_Uv2;
uniform mat4 vdn_ObjectToWorld;
uniform mat4 vdn_MatrixVP;
out vec3 worldPos;
out vec3 worldNormal;
out vec3 weights;
out vec3 types;
void main() {
  vec4 world = vdn_ObjectToWorld * vec4(vdn_Position, 1.0);
  worldPos = world.xyz;
  worldNormal = mat3(vdn_ObjectToWorld) * vdn_Normal;
  weights = vdn_Color.rgb;
  types = vdn_Uv2;
  gl_Position = vdn_MatrixVP * world;
}
#endif

#ifdef FRAGMENT
uniform sampler2DArray _MainTex;
in vec3 worldPos;
in vec3 worldNormal;
in vec3 weights;
in vec3 types;
out vec4 fragColor;
vec4 Ground(int channel) {
  return texture(_MainTex, vec3(worldPos.xz * 0.02, floor(types[channel] + 0.5)));
}
#ifdef GRID_ON
// 0 on a cell's edge, growing towards its centre (in world units).
float EdgeDistance(vec2 p) {
  const float outer = 10.0;
  const float inner = outer * 0.866025404;
  float r = p.y / (outer * 1.5);
  float q = p.x / (inner * 2.0) - r * 0.5;
  // Cube rounding to the nearest cell.
  vec3 c = vec3(q, r, -q - r);
  vec3 rc = floor(c + 0.5);
  vec3 d = abs(rc - c);
  if (d.x > d.y && d.x > d.z) rc.x = -rc.y - rc.z;
  else if (d.y > d.z) rc.y = -rc.x - rc.z;
  vec2 centre = vec2((rc.x + rc.y * 0.5) * inner * 2.0, rc.y * outer * 1.5);
  vec2 o = abs(p - centre);
  return inner - max(o.x, o.x * 0.5 + o.y * 0.866025404);
}
#endif
void main() {
  vec3 w = weights / max(weights.r + weights.g + weights.b, 1e-4);
  vec4 ground = Ground(0) * w.r + Ground(1) * w.g + Ground(2) * w.b;
  vec3 n = normalize(worldNormal);
  if (!gl_FrontFacing) n = -n;
  float light = 0.45 + 0.55 * max(dot(n, normalize(vec3(0.35, 0.85, -0.4))), 0.0);
  vec3 colour = ground.rgb * light;
#ifdef GRID_ON
  colour *= mix(0.55, 1.0, smoothstep(0.25, 0.9, EdgeDistance(worldPos.xz)));
#endif
  fragColor = vec4(colour, 1.0);
}
#endif
