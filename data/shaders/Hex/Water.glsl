// The sea under the whole map: one plane stretched over it. Its world position, scaled
// by the inverse extents of the sea, gives a gentle swell of light and dark.
#ifdef VERTEX
layout(location = 0) in vec3 vdn_Position;
uniform mat4 vdn_ObjectToWorld;
uniform mat4 vdn_MatrixVP;
out vec3 worldPos;
void main() {
  vec4 world = vdn_ObjectToWorld * vec4(vdn_Position, 1.0);
  worldPos = world.xyz;
  gl_Position = vdn_MatrixVP * world;
}
#endif

#ifdef FRAGMENT
uniform vec4 _Color;
uniform float _OceanWidth;
uniform float _OceanHeight;
in vec3 worldPos;
out vec4 fragColor;
void main() {
  vec2 sea = worldPos.xz * vec2(_OceanWidth, _OceanHeight);
  float swell = 0.98 + 0.02 * sin(sea.x * 80.0 + sin(sea.y * 60.0) * 2.0);
  fragColor = vec4(_Color.rgb * swell, 1.0);
}
#endif
