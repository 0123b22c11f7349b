// The map's ground: each vertex carries three blend weights (its colour's red, green
// and blue) and the three terrain type indices they belong to (uv2), so the strips and
// corners between cells fade from one ground texture to the next. Textures are laid in
// world space, so neighbouring cells' tiles run on without seams.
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
void main() {
  vec3 w = weights / max(weights.r + weights.g + weights.b, 1e-4);
  vec4 ground = Ground(0) * w.r + Ground(1) * w.g + Ground(2) * w.b;
  vec3 n = normalize(worldNormal);
  if (!gl_FrontFacing) n = -n;
  float light = 0.45 + 0.55 * max(dot(n, normalize(vec3(0.35, 0.85, -0.4))), 0.0);
  fragColor = vec4(ground.rgb * light, 1.0);
}
#endif
