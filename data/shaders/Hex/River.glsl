// River surfaces and waterfalls: the river's colour with soft ripples along the flow (v
// grows downstream) and darker banks across it (u runs from bank to bank).
#ifdef VERTEX
layout(location = 0) in vec3 vdn_Position;
layout(location = 3) in vec2 vdn_Uv0;
uniform mat4 vdn_ObjectToWorld;
uniform mat4 vdn_MatrixVP;
out vec2 flow;
void main() {
  flow = vdn_Uv0;
  gl_Position = vdn_MatrixVP * vdn_ObjectToWorld * vec4(vdn_Position, 1.0);
}
#endif

#ifdef FRAGMENT
uniform vec4 _Color;
in vec2 flow;
out vec4 fragColor;
void main() {
  float ripple = 0.94 + 0.06 * sin(flow.y * 31.4159);
  float bank = 0.85 + 0.15 * smoothstep(0.0, 0.25, min(flow.x, 1.0 - flow.x));
  fragColor = vec4(_Color.rgb * ripple * bank, 1.0);
}
#endif
